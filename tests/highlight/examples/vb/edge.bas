Option Explicit
Dim a, DIM b, dim c, Dimension, _x, x_1, End1With
Rem A whole line of remarks "with a string"
REM
rem	tab after rem
Remark = 1 : Rem the rest of the line
x = 5 ' trailing comment with "quote"
s = "He said ""hi"" to me" & """" & """x"" & "unclosed
d = #12/31/1999# + #never closed
n = 12 + 1.5 + 2. + 1..3 + 6.02e23 + 1E-7 + 3e+ + 4.5.6 + 7e
h = &h4c And &o17 Or &HFF
If a <> b And c <= d Or e >= f Xor g < h Or i > j Then k = l \ m ^ 2 Mod 3
Call Foo(x, y): arr(1) = {1}; z = a * b / c - d
w = ! $ % ? @ [ ] ` | ~ ü€ x! y$
Select Case ÄÖÜ
  Case 1 To 10: Beep
End Select
Do While Not EOF(1): Line Input #1, t: Loop
Public Property Get Name() As String
