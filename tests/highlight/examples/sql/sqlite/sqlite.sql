-- SQLite
CREATE TABLE IF NOT EXISTS t (id integer PRIMARY KEY AUTOINCREMENT, v int9, w nvarchar(10));
SELECT group_concat(name), typeof(v), ifnull(w, '') FROM t WHERE v GLOB 'a*';
PRAGMA foreign_keys = ON;
