REM Oracle: comment words, PL/SQL, default packages and bind variables
REMARKS is not a comment word; rema it's one, with an open 'quote
PROMPT Creating the package
DECLARE
  v_count NUMBER := 0;
  v_name varchar2(30) := :bind_name;
  cur$x#1 INTEGER;
BEGIN
  SELECT count(*) INTO v_count FROM emp WHERE ename = v_name AND sal > 1e3;
  dbms_output.put_line('Count: ' || v_count || :b2);
EXCEPTION
  WHEN no_data_found THEN NULL;
  WHEN others THEN raise_application_error(-20001, 'failed');
END;
/
@script.sql
SET serveroutput ON SIZE 1000000
