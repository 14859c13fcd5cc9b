program Modes;
{ a { b } c }
(* x (* y *) z *)
var s: String; a: AnsiString;
begin
  on := Self; exit; Break;
end.
