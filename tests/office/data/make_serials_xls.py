#!/usr/bin/python3
# Writes serials.xls, the small serial-number workbook the office tests read:
# a header row, text and number cells, an empty cell and a second sheet that
# must be ignored. Needs Debian's python3-xlwt; run it only to change the file.
import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Sheet1")
for col, title in enumerate(["Serial", "Remarks", "Qty"]):
    sheet.write(0, col, title)
rows = [("IMEI-0001", "first", 1), ("imei-0002", "", 2), (356938035643809, "number cell", 3), ("SN 4", "blank qty", None)]
for r, (serial, remark, qty) in enumerate(rows, start=1):
    sheet.write(r, 0, serial)
    if remark:
        sheet.write(r, 1, remark)
    if qty is not None:
        sheet.write(r, 2, qty)
other = book.add_sheet("Other")
other.write(0, 0, "not read")
book.save("serials.xls")
