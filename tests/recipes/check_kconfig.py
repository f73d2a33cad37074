# SPDX-License-Identifier: MIT
"""Buildroot's Config.in evaluated as Buildroot's own Kconfig does: with each
toolchain, whether tarnel can be selected, and whether the comment that says
what it needs shows instead; the case ends as expected, saying TEXT.
usage: check_kconfig.py EXTERNAL-TREE WORK ok|error TEXT [DROP=REGEX]
  DROP  the lines of the package's Config.in that match REGEX are removed"""
import os
import re
import shutil
import sys

import kconfiglib

# toolchain symbols set: tarnel selectable, the comment shown
CASES = [
    ({"BR2_INSTALL_LIBSTDCPP"}, True, False),
    (set(), False, True),  # no C++
    ({"BR2_INSTALL_LIBSTDCPP", "BR2_STATIC_LIBS"}, False, True),  # no shared libraries
    ({"BR2_STATIC_LIBS"}, False, True),
]
COMMENT = "tarnel needs a toolchain w/ C++, dynamic library"

tree, work, want, text = sys.argv[1:5]
shutil.rmtree(work, ignore_errors=True)
shutil.copytree(tree, work)
package = os.path.join(work, "package", "tarnel", "Config.in")
for drop in (argument[len("DROP="):] for argument in sys.argv[5:]):
    with open(package, encoding="utf-8") as lines:
        kept = [line for line in lines if not re.search(drop, line)]
    with open(package, "w", encoding="utf-8") as lines:
        lines.writelines(kept)
os.environ["BR2_EXTERNAL_TARNEL_PATH"] = work
said_all = []
for toolchain, selectable, comment in CASES:
    kconf = kconfiglib.Kconfig(os.path.join(os.path.dirname(__file__), "buildroot", "Config.in"),
                               warn_to_stderr=False)
    for name in toolchain:
        kconf.syms[name].set_value(2)
    tarnel = kconf.syms["BR2_PACKAGE_TARNEL"]
    tarnel.set_value(2)
    shown = [node for node in kconf.node_iter() if node.item == kconfiglib.COMMENT
             and node.prompt[0] == COMMENT and kconfiglib.expr_value(node.dep) > 0]
    said = f"with {' '.join(sorted(toolchain)) or 'neither'}:"
    if (tarnel.tri_value == 2) != selectable:
        said_all.append(f"FAIL: {said} tarnel {'cannot' if selectable else 'can'} be selected")
    if bool(shown) != comment:
        said_all.append(f"FAIL: {said} the comment '{COMMENT}' {'does not show' if comment else 'shows'}")
    if tarnel.tri_value == 2:
        for name in ("BR2_PACKAGE_SAFECLIB", "BR2_PACKAGE_LIBBRISOLT"):
            if kconf.syms[name].tri_value != 2:
                said_all.append(f"FAIL: {said} tarnel does not select {name}")
    said_all.append(f"{said} tarnel {'selected' if tarnel.tri_value == 2 else 'not selectable'}"
                    f"{', the comment shows' if shown else ''}")
print("\n".join(said_all))
got = "error" if any(line.startswith("FAIL") for line in said_all) else "ok"
if got != want:
    sys.exit(f"FAIL: the case ended {got}, not {want}")
if text not in "\n".join(said_all):
    sys.exit(f"FAIL: the case did not say: {text}")
print(f"the case ended {got}, saying: {text}")
