/* Ingres */
DELETE FROM t1
WHERE EXISTS (SELECT t2.column1, _date FROM t2 WHERE t1.column1 = :host_var AND c = @v)
CREATE TABLE t (a integer4, b money, c varchar(20))
