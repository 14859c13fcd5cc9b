// Laying a modifier over an attribute: the style a token shows when a second, partial style (an
// IDE directive, a case label) is drawn over its own. The result keeps the priorities it reached,
// so that several modifiers can be laid over one another.
#pragma once

#include "highlight/attributes.h"

namespace ostrel {

// Refills `result` with the style of `below`, priorities and alphas 0.
void ResetOverlay(HighlighterAttributesModifier& result, const CustomTextAttributes& below);

// Lays `modifier` over `result`:
//  - a colour that is not clNone replaces (alpha 0 or 255) or is blended over (alpha 1..254) the
//    colour below when its priority is at least the one reached; the priority reached becomes its;
//  - each font style follows Style/StyleMask (both: on; mask only: off; style only: inverted;
//    neither: unchanged) when its priority is at least the one reached.
void OverlayModifier(HighlighterAttributesModifier& result, const HighlighterAttributesModifier& modifier);

// `over` blended onto `below` with `alpha` (0 and 255: `over` alone). System colours and the
// special values cannot be mixed here, so `over` wins for them.
[[nodiscard]] Color BlendColor(Color below, Color over, std::uint8_t alpha);

}  // namespace ostrel
