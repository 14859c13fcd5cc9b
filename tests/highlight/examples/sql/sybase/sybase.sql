/* Sybase */
declare @Integer int
select @Integer = 1000
select "Positives Only" = right(replicate("0",12) + convert(varchar, @Integer),12)
go
