// line comment with a trailing backslash \
int not_a_comment;
/* one line */ int a; /**/ int b;
/* opened
   and kept

   over an empty line */ int c;
/*/ still open /
*/ int d;
/* "no string" 'nor char' #no directive */ e;
int f; /* opened after code
// looks like a line comment
   # looks like a directive
*/ int g; /* again */ /* and
*/
x = a / b /= c; y = a/**/b;
