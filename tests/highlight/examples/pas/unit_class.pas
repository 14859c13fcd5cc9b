unit Shapes;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils;

type
  TShapeKind = (skCircle, skSquare);

  TShape = class(TObject)
  strict private
    FName: string;
    FSize: Integer;
  protected
    function GetArea: Double; virtual; abstract;
  public
    constructor Create(const AName: string);
    property Name: string read FName write FName;
    property Size: Integer index 1 read FSize write FSize default 10;
    property Area: Double read GetArea;
  end;

  TPoint3 = record
    X, Y, Z: Integer;
  end;

  TShapeClass = class of TShape;

const
  MaxShapes = 100;

implementation

constructor TShape.Create(const AName: string);
var
  i: Integer;
begin
  inherited Create;
  FName := AName;
  for i := 0 to 3 do
    FSize := FSize + i;
  Read(F, X);
end;

function Describe(AKind: TShapeKind): string;
begin
  case AKind of
    skCircle: Result := 'circle';
    skSquare: Result := 'it''s square';
  else
    Result := '?';
  end;
  try
    if Result = '' then
      Exit
    else
      Result := Result + '!';
  except
    on E: Exception do
      raise;
  end;
end;

end.
