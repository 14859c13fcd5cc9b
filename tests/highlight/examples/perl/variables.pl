$_ $0 $$ $@ $! $; $, $^W $^Z $^
$_foo $10 $ARGV @ARGV $argv $x @list %INC %ENV
$a$b $h{x} $a x= 2 % %= x
$ {name} ${name} @{$ref} $#array $::main
