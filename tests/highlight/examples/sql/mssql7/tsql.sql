/* SQL Server 7: @@ functions and @variables */
DECLARE @count int, @name varchar(30), @a@b money
SELECT @count = @@ROWCOUNT, @name = SUSER_NAME()
IF @@ERROR <> 0 PRINT 'failed: ' + CONVERT(varchar, @@error)
SELECT [order id], :notvar FROM dbo.orders WHERE id = @count
EXEC sp_who @@nosuch, @
GO
