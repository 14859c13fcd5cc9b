# MySQL: a hash starts a comment only at the start of a line
SELECT 'it\'s', "dq \" here", `quoted` FROM t # here it is no comment
SET @total = 0, @name := 'x';
/* block comment
# a hash line ends it at once
SELECT DATE_ADD(NOW(), INTERVAL 1 DAY), CONCAT(first_name, ' ', last_name) LIMIT 10;
INSERT INTO t VALUES ('line one
it\'s line two', 'two backslashes \\', 'open\\
closed here'), ('a\\\'b');
CREATE TABLE t (id INT UNSIGNED AUTO_INCREMENT, name VARCHAR(30), PRIMARY KEY (id)) TYPE=MYISAM;
