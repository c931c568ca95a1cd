"""The plug-in's parameter table (ParameterList.def) for the seed-corpus
scripts: one (id, start, end, interval, skew, default) row of strings a
parameter, in host order."""
import os
import re

_table = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "source", "processor", "ParameterList.def")

rows = re.findall(r'^PLAUVIX_PARAMETER \((\w+),\s*"[^"]*",\s*([-\d.]+)f,\s*([-\d.]+)f,\s*([-\d.]+)f,\s*([-\d.]+)f,\s*([-\d.]+)f\)',
                  open(_table).read(), re.M)
assert len(rows) == 76, len(rows)
