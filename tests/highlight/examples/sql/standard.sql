-- Standard SQL: keywords, strings, numbers and symbols
SELECT c.name, count(*) AS orders, 1.5e-3 * price, 7E+2, 3.
FROM customers c LEFT JOIN orders o ON o.customer_id = c.id
WHERE c.region <> 'North' AND c.note = 'it''s' OR x BETWEEN 1..20
  AND :host_var IS NOT NULL AND @local = "quoted ""name"" \" here"
/* a block comment
   over three lines */ GROUP BY c.name; /* and a short one */ x
EXEC SQL end-exec;
INSERT INTO notes VALUES ('a string that
continues on the next line', 'and
'); -- a quote in column 0 closed it
x <<= y && z ++ w != v ^= u || t => s >> r / q /= p - n
caf€ $x #y `z` \w
"unterminated double quote 'never continues
SELECT 1
