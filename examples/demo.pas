{.H2C Demonstration listing}
program Demo;
{ A small program to show what the lister does: include files two deep,
  tabs, a line too long for the page, and paging commands. }

const
	Width	= 40;
	Height	= 12;

var
	Row, Column: Integer;
	Done: Boolean;

{$I SCREEN.INC}

{.CP10}
procedure DrawBox;
var
  i: Integer;
begin
  for i := 1 to Width do
    Write('-');
  WriteLn;
  WriteLn('This message is far too long to fit on one printed line, so the lister carries the rest over, indented like its first part.');
end;

{.PA}
begin
	Done := False;
	ClearScreen;
	while not Done do
	begin
		DrawBox;
		Done := KeyWaiting;
	end;
end.
