-- PostgreSQL: a function with a dollar-quoted body
CREATE OR REPLACE FUNCTION add_one(integer) RETURNS integer AS $BODY$
BEGIN
  RETURN $1 + 1;
EXCEPTION WHEN division_by_zero THEN RAISE NOTICE 'caught';
END;
$BODY$ LANGUAGE plpgsql;
SELECT now()::timestamp, interval '1 day', LOCAL, LOCATION, 'multi
line string', current_setting('search_path');
