program Menu;
{ The options come from the menu: L and M, then yes. }
var
  Count: Integer;
begin
  for Count := 1 to 3 do
    if Odd(Count) then WriteLn(Count)
end.
