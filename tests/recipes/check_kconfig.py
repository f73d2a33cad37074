# SPDX-License-Identifier: MIT
"""Buildroot's Config.in files evaluated as Buildroot's own Kconfig does,
tarnel's tree and the test image's: with each toolchain, whether PACKAGE can
be selected, and whether the comment that says what it needs shows instead;
the case ends as expected, saying TEXT.
usage: check_kconfig.py PACKAGING WORK tarnel|libbrisolt ok|error TEXT [DROP=REGEX]
  DROP  the lines of the package's Config.in that match REGEX are removed"""
import os
import re
import shutil
import sys

import kconfiglib

# toolchain symbols set: the package selectable, the comment shown
CASES = [
    ({"BR2_INSTALL_LIBSTDCPP"}, True, False),
    (set(), False, True),  # no C++
    ({"BR2_INSTALL_LIBSTDCPP", "BR2_STATIC_LIBS"}, False, True),  # no shared libraries
    ({"BR2_STATIC_LIBS"}, False, True),
]
packaging, work, name, want, text = sys.argv[1:6]
COMMENT = f"{name} needs a toolchain w/ C++, dynamic library"
shutil.rmtree(work, ignore_errors=True)
for tree, variable in (("buildroot", "BR2_EXTERNAL_TARNEL_PATH"),
                       ("buildroot-test-image", "BR2_EXTERNAL_TARNEL_TEST_IMAGE_PATH")):
    shutil.copytree(os.path.join(packaging, tree), os.path.join(work, tree))
    os.environ[variable] = os.path.join(work, tree)
package = os.path.join(work, "buildroot" if name == "tarnel" else "buildroot-test-image", "package", name,
                       "Config.in")
for drop in (argument[len("DROP="):] for argument in sys.argv[6:]):
    with open(package, encoding="utf-8") as lines:
        kept = [line for line in lines if not re.search(drop, line)]
    with open(package, "w", encoding="utf-8") as lines:
        lines.writelines(kept)
said_all = []
for toolchain, selectable, comment in CASES:
    kconf = kconfiglib.Kconfig(os.path.join(os.path.dirname(__file__), "buildroot", "Config.in"),
                               warn_to_stderr=False)
    for symbol in toolchain:
        kconf.syms[symbol].set_value(2)
    selected_package = kconf.syms["BR2_PACKAGE_" + name.upper()]
    selected_package.set_value(2)
    shown = [node for node in kconf.node_iter() if node.item == kconfiglib.COMMENT
             and node.prompt[0] == COMMENT and kconfiglib.expr_value(node.dep) > 0]
    said = f"with {' '.join(sorted(toolchain)) or 'neither'}:"
    if (selected_package.tri_value == 2) != selectable:
        said_all.append(f"FAIL: {said} {name} {'cannot' if selectable else 'can'} be selected")
    if bool(shown) != comment:
        said_all.append(f"FAIL: {said} the comment '{COMMENT}' {'does not show' if comment else 'shows'}")
    if name == "tarnel" and selected_package.tri_value == 2:
        for selected in ("BR2_PACKAGE_SAFECLIB", "BR2_PACKAGE_LIBBRISOLT"):
            if kconf.syms[selected].tri_value != 2:
                said_all.append(f"FAIL: {said} tarnel does not select {selected}")
    said_all.append(f"{said} {name} {'selected' if selected_package.tri_value == 2 else 'not selectable'}"
                    f"{', the comment shows' if shown else ''}")
print("\n".join(said_all))
got = "error" if any(line.startswith("FAIL") for line in said_all) else "ok"
if got != want:
    sys.exit(f"FAIL: the case ended {got}, not {want}")
if text not in "\n".join(said_all):
    sys.exit(f"FAIL: the case did not say: {text}")
print(f"the case ended {got}, saying: {text}")
