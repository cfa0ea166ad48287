#!/usr/bin/env python3
"""Writes a Pascal corpus of at least the given number of lines: copies of one program of
some hundred lines (records, procedures, comments, strings, tabs), so the identifiers stay
well under 2,000 however long the corpus is."""
import sys

PROGRAM = r"""program Inventory;
{ Keeps the stock of a small shop: items, suppliers and orders. }

const
	MaxItems = 500;
	MaxSuppliers = 40;
	ReorderLevel = 12;

type
  ItemName = string[30];
  Item = record
    Code: Integer;
    Name: ItemName;
    InStock, OnOrder: Integer;
    Price: Real;
    Supplier: Integer;
  end;
  Supplier = record
    Name: ItemName;
    Phone: string[16];
    Days: Integer;
  end;

var
  Items: array[1..MaxItems] of Item;
  Suppliers: array[1..MaxSuppliers] of Supplier;
  ItemCount, SupplierCount: Integer;
  Total: Real;
  Report: Text;

(* Finds an item by its code; 0 when there is none. *)
function FindItem(Code: Integer): Integer;
var
  i: Integer;
begin
  FindItem := 0;
  for i := 1 to ItemCount do
    if Items[i].Code = Code then
      FindItem := i;
end;

procedure AddItem(Code: Integer; const Name: ItemName; Price: Real);
begin
  if ItemCount < MaxItems then
  begin
    ItemCount := ItemCount + 1;
    Items[ItemCount].Code := Code;
    Items[ItemCount].Name := Name;
    Items[ItemCount].InStock := 0;
    Items[ItemCount].OnOrder := 0;
    Items[ItemCount].Price := Price;
  end
  else
    WriteLn('Too many items: ', Name, ' was not added.');
end;

procedure Receive(Code, Count: Integer);
var
  At: Integer;
begin
  At := FindItem(Code);
  if At > 0 then
    with Items[At] do
    begin
      InStock := InStock + Count;
      if OnOrder >= Count then OnOrder := OnOrder - Count else OnOrder := 0;
    end;
end;

procedure Sell(Code, Count: Integer);
var
  At: Integer;
begin
  At := FindItem(Code);
  if (At > 0) and (Items[At].InStock >= Count) then
  begin
    Items[At].InStock := Items[At].InStock - Count;
    Total := Total + Count * Items[At].Price;
  end;
end;

function NeedsOrder(const Stock: Item): Boolean;
begin
  NeedsOrder := Stock.InStock + Stock.OnOrder < ReorderLevel;
end;

procedure WriteOrders;
var
  i: Integer;
begin
  WriteLn(Report, 'Orders to place':40);
  for i := 1 to ItemCount do
    if NeedsOrder(Items[i]) then
      case Items[i].Supplier of
        0: WriteLn(Report, Items[i].Name, ': no supplier');
      else
        WriteLn(Report, Items[i].Name:30, Suppliers[Items[i].Supplier].Name:30);
      end;
end;

begin
  ItemCount := 0;
  SupplierCount := 0;
  Total := 0.0;
  Assign(Report, 'ORDERS.TXT');
  Rewrite(Report);
  AddItem(101, 'Nails, 40 mm', 0.05);
  AddItem(102, 'Screws, 30 mm', 0.07);
  Receive(101, 1000);
  Sell(101, 250);
  WriteOrders;
  Close(Report);
end.
"""

def main():
    wanted = int(sys.argv[2]) if len(sys.argv) > 2 else 200000
    lines = PROGRAM.count("\n")
    copies = -(-wanted // lines)
    with open(sys.argv[1], "w", newline="") as out:
        for _ in range(copies):
            out.write(PROGRAM)
    print(copies * lines)

main()
