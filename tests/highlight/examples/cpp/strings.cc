const char* s = "plain";
const char* e = "esc \" quote \\ backslash \n newline";
const char* t = "tail backslash\\";
const char* open = "left open
still in the string
"closed at once; int after;
const char* m = "multi \
line";
const char* n = "across

an empty line";
const char* q = "a
\"escaped first" + 1;
char a = 'a', b = '\'', c = '\\', d = '"', z = '';
char open_char = 'x
int next_line;
L"wide" u8"utf" "" "\\"x
