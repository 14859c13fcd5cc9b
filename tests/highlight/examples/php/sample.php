<?php
// Syntax highlighting
# shell-style comment
/* A block comment
   over two lines */
function printNumber($number = 1234)
{
  global $config;
  print "The number is $number";
  for ($i = 0; $i <= $number; $i++)
  {
    $x++;
    $x--;
    $x += 1.0;
  }
  $number += @; // illegal character
  if (isset($config['debug']) AND $config['debug'] === TRUE) {
    echo 'Debug: ' . $config["level"] . "\n";
  } elseif (empty($list)) {
    die("nothing to do");
  } else {
    $obj = new Stdclass();
    $obj->name = "x";
    $items = array(1 => 'one', 2 => "two");
  }
  return $number <=> 0 ? $x >> 2 : $x << 1;
}
class Greeter extends Base {
  var $greeting = 'Hello';
  static function make() { return new Greeter(); }
}
$heredoc = <<<EOT
Name: $name
EOT;
?>
