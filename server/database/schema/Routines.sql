/*
  Stored routines of the Halvoran database: two procedures that delete backup
  files and six functions that turn integer dates and times into texts.
  Each routine is dropped when it exists and created again. A routine's body
  holds no statement separator and ends with END followed by the separator,
  so that the runner passes each routine as one statement.
*/

SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;

If EXists( select * from sys.objects  where type='p' and name='sp_DeleteFiles' )
drop procedure sp_DeleteFiles;

Create PROCEDURE sp_DeleteFiles
  @FolderPath varchar(1000),
  @DeletionType tinyint,
  @DeletedFile varchar(128),
  @CopyNo int
AS
BEGIN
  DECLARE @ErrorCode int, @FSO int, @FileName varchar(128), @Counter int, @CursorOpened int, @Cmd varchar(1200)
  SET NOCOUNT ON
  SET @ErrorCode = 0
  SET @CursorOpened = 0
  SET @Counter = 0
  CREATE TABLE #ExistingBackups (FileName varchar(128), Depth int, FileType int)
  SET @Cmd = 'exec XP_DIRTREE ''' + @FolderPath + ''',1,2'
  INSERT INTO #ExistingBackups EXEC (@Cmd)
  EXEC @ErrorCode = sp_OACreate 'Scripting.FileSystemObject', @FSO OUT
  IF @ErrorCode <> 0 GOTO ErrorExit
  DECLARE BackupFiles CURSOR FOR
    SELECT LEFT(FileName, 6) FROM #ExistingBackups
    WHERE FileType = 1 AND ISNUMERIC(LEFT(FileName, 6)) = 1
      AND UPPER(SUBSTRING(FileName, 7, 4)) = '.BAK'
    ORDER BY FileName
  OPEN BackupFiles
  SET @CursorOpened = 1
  FETCH NEXT FROM BackupFiles INTO @FileName
  WHILE @@FETCH_STATUS = 0
  BEGIN
    SET @Counter = @Counter + 1
    IF @DeletionType = 0
    BEGIN
      IF @Counter > @CopyNo
      BEGIN
        EXEC @ErrorCode = sp_OAMethod @FSO, 'DeleteFile', NULL, @FolderPath + @FileName + '.bak'
        IF @ErrorCode <> 0 GOTO ErrorExit
      END
    END
    ELSE IF @DeletionType = 1
    BEGIN
      PRINT 'Future Delete'
      IF @FileName < @DeletedFile BREAK
      EXEC @ErrorCode = sp_OAMethod @FSO, 'DeleteFile', NULL, @FolderPath + @FileName + '.bak'
      IF @ErrorCode <> 0 GOTO ErrorExit
    END
    FETCH NEXT FROM BackupFiles INTO @FileName
  END
  EXEC @ErrorCode = sp_OADestroy @FSO
ErrorExit:
  IF @CursorOpened = 1
  BEGIN
    CLOSE BackupFiles
    DEALLOCATE BackupFiles
  END
  DROP TABLE #ExistingBackups
  SELECT @ErrorCode AS ErrorCode
END;

If EXists( select * from sys.objects  where type='p' and name='sp_DeleteFile' )
drop procedure sp_DeleteFile;

Create PROCEDURE sp_DeleteFile
  @FileName varchar(1000)
AS
BEGIN
  DECLARE @ErrorCode int, @FSO int
  SET NOCOUNT ON
  EXEC @ErrorCode = sp_OACreate 'Scripting.FileSystemObject', @FSO OUT
  IF @ErrorCode <> 0 GOTO ErrorExit
  EXEC @ErrorCode = sp_OAMethod @FSO, 'DeleteFile', NULL, @FileName
  IF @ErrorCode <> 0 GOTO ErrorExit
  EXEC @ErrorCode = sp_OADestroy @FSO
ErrorExit:
  SELECT @ErrorCode AS ErrorCode
END;

If EXists( select * from sys.objects  where type='fn' and name='sp_MinIndexToTimeStr' )
drop Function sp_MinIndexToTimeStr;

CREATE FUNCTION sp_MinIndexToTimeStr (@FValue int, @ShowAM int, @RightLeft int)
RETURNS varchar(10)
AS
BEGIN
  DECLARE @H int, @M int, @AM varchar(2), @Result varchar(10)
  IF @FValue <= 0 RETURN ''
  SET @H = @FValue / 60
  SET @M = @FValue % 60
  SET @AM = ''
  IF @ShowAM = 1
  BEGIN
    SET @AM = NULL
    IF @RightLeft = 0 SET @AM = CASE WHEN @H > 11 THEN 'p' ELSE 'a' END
    IF @RightLeft = 1 SET @AM = CASE WHEN @H > 11 THEN 'م' ELSE 'ص' END
    IF @H > 12 SET @H = @H - 12
  END
  SET @Result = RIGHT('0' + CAST(@H AS varchar(2)), 2) + ':' + RIGHT('0' + CAST(@M AS varchar(2)), 2) + @AM
  RETURN @Result
END;

If EXists( select * from sys.objects  where type='fn' and name='DayName' )
drop Function DayName;

CREATE FUNCTION DayName (@DayNo int, @RightLeft int)
RETURNS varchar(10)
AS
BEGIN
  RETURN CASE
    WHEN @RightLeft = 0 AND @DayNo = 1 THEN 'Saturday'
    WHEN @RightLeft = 0 AND @DayNo = 2 THEN 'Sunday'
    WHEN @RightLeft = 0 AND @DayNo = 3 THEN 'Monday'
    WHEN @RightLeft = 0 AND @DayNo = 4 THEN 'Tuesday'
    WHEN @RightLeft = 0 AND @DayNo = 5 THEN 'Wednesday'
    WHEN @RightLeft = 0 AND @DayNo = 6 THEN 'Thursday'
    WHEN @RightLeft = 0 AND @DayNo = 7 THEN 'Friday'
    WHEN @RightLeft = 1 AND @DayNo = 1 THEN 'السبت'
    WHEN @RightLeft = 1 AND @DayNo = 2 THEN 'الاحد'
    WHEN @RightLeft = 1 AND @DayNo = 3 THEN 'الاثنين'
    WHEN @RightLeft = 1 AND @DayNo = 4 THEN 'الثلاثاء'
    WHEN @RightLeft = 1 AND @DayNo = 5 THEN 'الاربعاء'
    WHEN @RightLeft = 1 AND @DayNo = 6 THEN 'الخميس'
    WHEN @RightLeft = 1 AND @DayNo = 7 THEN 'الجمعة'
    ELSE '' END
END;

If EXists( select * from sys.objects  where type='fn' and name='DateDayName' )
drop Function DateDayName;

CREATE FUNCTION [dbo].[DateDayName] (@pDate int, @Hijri int, @RightLeft int)
RETURNS varchar(10)
AS
BEGIN
  RETURN dbo.DayName(dbo.DateDayNo(@pDate, @Hijri), @RightLeft)
END;

If EXists( select * from sys.objects  where type='fn' and name='DateDayNo' )
drop Function DateDayNo;

CREATE FUNCTION DateDayNo (@pDate int, @Hijri int)
RETURNS int
AS
BEGIN
  DECLARE @Text varchar(10), @Date datetime, @DayNo int
  SET @Text = CAST(@pDate AS varchar(8))
  IF @Hijri = 1
    SET @Date = CONVERT(datetime, SUBSTRING(@Text, 7, 2) + '/' + SUBSTRING(@Text, 5, 2) + '/' + LEFT(@Text, 4), 131)
  ELSE
    SET @Date = CONVERT(datetime, @Text, 112)
  SET @DayNo = DATEPART(weekday, @Date) + 1
  IF @DayNo = 8 SET @DayNo = 1
  RETURN @DayNo
END;

If EXists( select * from sys.objects  where type='fn' and name='IntToDateStr' )
drop Function IntToDateStr;

CREATE FUNCTION [dbo].[IntToDateStr] (@pDate int, @RightLeft int)
RETURNS varchar(10)
AS
BEGIN
  DECLARE @Text varchar(8)
  SET @Text = CAST(@pDate AS varchar(8))
  RETURN CASE @RightLeft
    WHEN 0 THEN SUBSTRING(@Text, 7, 2) + '/' + SUBSTRING(@Text, 5, 2) + '/' + LEFT(@Text, 4)
    WHEN 1 THEN LEFT(@Text, 4) + '/' + SUBSTRING(@Text, 5, 2) + '/' + SUBSTRING(@Text, 7, 2)
    ELSE @Text END
END;

If EXists( select * from sys.objects  where type='fn' and name='sp_IntToTimeStr' )
drop Function sp_IntToTimeStr;

CREATE FUNCTION [dbo].[sp_IntToTimeStr] (@FValue int, @ShowAM int, @RightLeft int)
RETURNS varchar(10)
AS
BEGIN
  DECLARE @Text varchar(10), @H int, @M int, @AM varchar(2), @Result varchar(10)
  IF @FValue <= 0 RETURN ''
  SET @Text = CAST(@FValue AS varchar(10))
  IF LEN(@Text) > 3 SET @H = CAST(LEFT(@Text, 2) AS int) ELSE SET @H = CAST(LEFT(@Text, 1) AS int)
  SET @M = CAST(RIGHT(@Text, 2) AS int)
  SET @AM = ''
  IF @ShowAM = 1
  BEGIN
    SET @AM = NULL
    IF @RightLeft = 0 SET @AM = CASE WHEN @H > 11 THEN 'p' ELSE 'a' END
    IF @RightLeft = 1 SET @AM = CASE WHEN @H > 11 THEN 'م' ELSE 'ص' END
    IF @H > 12 SET @H = @H - 12
  END
  SET @Result = RIGHT('0' + CAST(@H AS varchar(2)), 2) + ':' + RIGHT('0' + CAST(@M AS varchar(2)), 2) + @AM
  RETURN @Result
END;
