if IF If then Then fi ls lsof path PATH Path g++ head HASH perl od then df lc_messages LC_TYPE
echo "$HOME and ${PATH}" 'single $x' """triple"" x" 'open
x=$1 y=$? z=$$ w=${PATH} v=${PATH u=$ t=${} s=$#
done#comment # full comment
1..5 .profile . ./configure 3.14 1e5x 2else 10.0.1
a && b || c >> out 2>&1 <in; (sub) { grp } [ -f x ] `cmd` ~ @ \ é
