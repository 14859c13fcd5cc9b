program Comments;
{ a { nested } comment }
(* an (* ansi *) comment
   over two lines *)
// a run of
// line comments
  // ending here
{$mode delphi}
{ a { b } c }
{%region /fold}
procedure Hidden; begin end;
{%endregion}
{$region 'plain'}
{$endregion}
{$ifdef DEBUG}
const Debug = True;
{$else}
const Debug = False;
{$endif}
{%Ide directive}
begin
  Writeln('done'); { open comment
  still open }
end.
