#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
"""An include that runs up the layers, planted in each form it can take, fails the check; and the
same include does not even compile with the include folders a lower layer's library exports."""
import pathlib
import shutil
import subprocess
import sys
import tempfile

source = pathlib.Path(sys.argv[1])  # the project
build = pathlib.Path(sys.argv[2])  # its build folder
compiler = sys.argv[3]
check = source / "scripts" / "check-layers"

PLANTED = [
    ("core/paths.cpp", "#include <app/main_window.h>"),
    ("tables/statistics.cpp", '#include "../view/record_view.h"'),
    ("link/protocol/frame.cpp", '#  include "chart/trend_model.h"'),
    ("link/protocol/frame.cpp", '#include "link/session/connection.h"'),
    ("export/csv_export.cpp", '# include <report/report.h>'),
    ("cli/main.cpp", '#include "view/record_view.h"'),
]

failures = []
with tempfile.TemporaryDirectory() as folder:
    tree = pathlib.Path(folder) / "src"
    shutil.copytree(source / "src", tree)
    clean = subprocess.run([sys.executable, check, "--src", tree], capture_output=True, text=True)
    if clean.returncode != 0:
        failures.append("the tree as it is fails the check:\n" + clean.stdout)
    for file, line in PLANTED:
        path = tree / file
        original = path.read_text()
        path.write_text(line + "\n" + original)
        planted = subprocess.run([sys.executable, check, "--src", tree], capture_output=True,
                                 text=True)
        if planted.returncode == 0:
            failures.append(f"not caught: {line} in {file}")
        path.write_text(original)

    # The build: a file of the core sees only the core's headers.
    probe = pathlib.Path(folder) / "probe.cpp"
    for line, compiles in [('#include "core/result.h"', True),
                           ('#include "app/main_window.h"', False),
                           ('#include <link/session/connection.h>', False)]:
        probe.write_text(line + "\nint main() { return 0; }\n")
        result = subprocess.run([compiler, "-std=c++20", "-fsyntax-only",
                                 "-I", build / "layers" / "kelvo_core", probe],
                                capture_output=True, text=True)
        if (result.returncode == 0) != compiles:
            failures.append(f"{line} {'does not compile' if compiles else 'compiles'} in the core")

print("\n".join(failures) if failures else "every planted upward include is caught")
sys.exit(1 if failures else 0)
