program Numbers;
var
  p: ^Integer;
  c: Char;
begin
  c := ^M; c := ^
  p^ := $FF + %101 + &17 + 1.5e-3;
  c := #$41; c := #65; c := #%1000001; c := #&101; c := #$;
  x := &begin + 1..5 + $;
  if (a <> b) and (a <= b) then x := @@y;
  asm
    mov eax, 1 { comment in asm }
    ret
  end;
  repeat
    Inc(x);
  until x > 10;
  while True do with p do Break;
end.
