<?php
$a = "plain $name and {$obj->prop} and ${var} text";
$b = "subscripts $a[1] $b->c $d['k'] $e[$f] $g[x][y] $h[1";
$c = "$a$b";
$d = "cost: \$5 and \{$x} and {$y}";
$e = 'single $x {$y} \'quoted\' \\';
$f = "escaped \" quote and \\" . 'a\\';
$g = "spans
two lines with $var
and three";
$h = 'also
spans';
$i = "$arr['key'] $arr['open $obj->a->b $n[";
$j = "{$a['x']["y"]} ${a{b}c} tail";
$k = "unterminated {$brace
continued";
