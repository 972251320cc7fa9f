#!/usr/bin/env python3
"""Writes date_fixture.csv: sampled dates with their day numbers and weekdays,
taken from Python's datetime as an oracle independent of the C++ date code.

Columns: year,month,day,value,weekday
  value   = days from 30 December 1899 (date.toordinal() - 693594)
  weekday = 0 Sunday .. 6 Saturday
Run: python3 make_date_fixture.py > date_fixture.csv
"""
import datetime
import random

EPOCH_ORDINAL = datetime.date(1899, 12, 30).toordinal()  # 693594


def row(d):
    return f"{d.year},{d.month},{d.day},{d.toordinal() - EPOCH_ORDINAL},{d.isoweekday() % 7}"


def main():
    rng = random.Random(20150801)
    first = datetime.date(1, 1, 1).toordinal()
    last = datetime.date(9999, 12, 31).toordinal()
    dates = {datetime.date.fromordinal(rng.randint(first, last)) for _ in range(300)}
    # Edges of the range, of the epoch, of months and of leap days.
    dates |= {datetime.date(1, 1, 1), datetime.date(9999, 12, 31), datetime.date(1899, 12, 30),
              datetime.date(1899, 12, 31), datetime.date(1900, 1, 1), datetime.date(1900, 2, 28),
              datetime.date(1900, 3, 1), datetime.date(2000, 2, 29), datetime.date(2000, 3, 1),
              datetime.date(1582, 10, 4), datetime.date(1582, 10, 15), datetime.date(4, 2, 29),
              datetime.date(400, 2, 29), datetime.date(2015, 2, 1), datetime.date(2015, 8, 1)}
    print("# year,month,day,value,weekday (0 = Sunday); made by make_date_fixture.py")
    for d in sorted(dates):
        print(row(d))


if __name__ == "__main__":
    main()
