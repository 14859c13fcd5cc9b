/* SQL Server 2000 */
CREATE PROCEDURE sp_insert @Name varchar(25), @Big bigint, @V sql_variant
AS
  INSERT INTO PPQOrders(Name, OrderDate) VALUES (@Name, GetDate())
  SELECT SCOPE_IDENTITY(), @@IDENTITY, @@TRANCOUNT
GO
