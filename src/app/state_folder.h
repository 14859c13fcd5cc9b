// The folder where Ostrel keeps what must outlive a crash (recovery records, safety copies):
// $XDG_STATE_HOME/ostrel, else ~/.local/state/ostrel.
#pragma once

#include <QString>

namespace ostrel {

// The folder `name` under the state folder, created with mode 0700 (and its parents) when
// missing; empty when it cannot be made.
[[nodiscard]] QString StateSubfolder(const QString& name);

}  // namespace ostrel
