if ($a eq $b and not $c ne $d) { print cmp xor lt le gt ge or }
use strict; use vars qw($x); no integer; Print sub
1..10 .5 $a . "b" 0x1F 0XffG 1.5e-3 12E+ 3.14.15 1. ... .. .= .x ._
<=> **= &&= ||= =~ !~ -> :: << <<= >> >>= <= >= == != => ++ -- += -= *= /= ^= &= |= ** && || ! ~ \ ?
