unit Dividers;

interface

type
  TA = class
  private
    X: Integer;
  end;

var
  G: Integer;

implementation

procedure Outer;
  procedure Inner;
  begin
  end;
var
  L: Integer;
begin
  L := 1;
end;

end.
