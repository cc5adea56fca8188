#!/usr/bin/env python3
"""Keeps the layers of src/ as they are drawn; run by make test (ctest "layers").

  check-layers.py [SOURCE-DIR]   checks SOURCE-DIR/src (default: the tree above tools/)
  check-layers.py --self-test    checks the checker on samples of its own

Four rules, each finding printed as "path:line: text", then a count; exit 1
if there is any:
  1. The model tier (MODEL_ROOMS) includes neither app/tal.h nor any header
     of the program tier (PROGRAM_ROOMS).
  2. Outside the machine layer (MACHINE_LAYER) no file includes a device
     library's header (DEVICE_HEADERS) or touches a file itself: no call of
     FILE_CALLS, global (::open), from std (std::fopen) or bare (write),
     and no file stream (FILE_STREAMS). A member call (files.rename(...),
     out->write(...)), a call qualified by another namespace (pc::open) and
     the declaration of a function of that name are not file access.
  3. The model tier includes no header of the machine layer but the file
     service (MODEL_MACHINE_HEADERS): the rest is handed to it.
  4. The screens (SCREEN_ROOMS) include of app/ only the root object
     (app/tal.h): the commands of app/ hand them what they show.
Comments, string and character literals are left out before looking.
"""

import os
import re
import sys

# Rooms of the model tier: a new model room is added here.
MODEL_ROOMS = ["register", "amounts", "sound", "statement", "import", "report", "payees", "ahead"]
# Rooms of the program tier, which may take the root object.
PROGRAM_ROOMS = ["app", "browser", "editor", "print", "screen"]
# The machine layer: the only code that touches devices and files.
MACHINE_LAYER = ["pc"]

# Rooms of screens that only show: of app/ they see the root object alone.
SCREEN_ROOMS = ["browser"]
ROOT_OBJECT = "app/tal.h"
# The machine layer's headers that the model tier may include.
MODEL_MACHINE_HEADERS = ["pc/files.h"]

# Headers of the device libraries: terminal, audio, printers, PDF.
DEVICE_HEADERS = re.compile(
    r"^(n?curses(w)?\.h|ncursesw?/.*|term\.h|SDL2?/.*|SDL.*\.h|cups/.*|hpdf.*\.h|"
    r"alsa/.*|pulse/.*)$"
)
# Calls that open, write, rename, flush or otherwise change a file.
FILE_CALLS = [
    "open", "openat", "creat", "fopen", "fdopen", "freopen", "mkstemp", "mkostemp",
    "write", "pwrite", "writev", "fwrite",
    "rename", "renameat", "renameat2",
    "fsync", "fdatasync", "syncfs",
    "unlink", "unlinkat", "mkdir", "ftruncate", "truncate",
]
FILE_STREAMS = ["ofstream", "ifstream", "fstream", "filebuf"]

# Words after which a name followed by "(" is still a call, not a declaration.
CALL_KEYWORDS = {"return", "co_return", "co_await", "else", "do", "case", "throw", "not",
                 "and", "or", "new", "delete", "sizeof", "decltype", "noexcept"}

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*[<"]([^>"]+)[>"]', re.M)
CALL = re.compile(
    r"(?<![\w.:])(?<!->)(?P<qual>::|std[ \t]*::[ \t]*)?\b(?P<name>" + "|".join(FILE_CALLS)
    + r")[ \t]*\(")
STREAM = re.compile(r"(?<![\w.:])(?<!->)(?:std[ \t]*::[ \t]*)?\b(?P<name>(?:basic_)?(?:"
                    + "|".join(FILE_STREAMS) + r"))\b")


def blank_out(text):
    """The text with comments, literals and preprocessor lines turned into
    blanks, lines kept."""
    text = re.sub(r"(?m)^[ \t]*#.*$", lambda m: " " * len(m.group(0)), text)
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum()
                                                                        or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():  # a digit separator: 1'000
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else c)
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


def is_declaration(code, start):
    """Whether the name at start is declared rather than called: after a type."""
    before = code[:start].rstrip()
    if not before:
        return False
    last = before[-1]
    if last == ">" and not before.endswith("->"):
        return True  # std::optional<int> open(...)
    if last in "*&" and not before.endswith("&&") and re.search(r"[\w>][ \t]*[*&]$", before):
        return True  # Files& open(...), char* fopen(...)
    m = re.search(r"(\w+)$", before)
    return bool(m) and m.group(1) not in CALL_KEYWORDS


def room_of(rel):
    """The room of a path relative to src/: its first folder, or "" at the top."""
    parts = rel.split("/")
    return parts[0] if len(parts) > 1 else ""


def included_path(src, path, header):
    """The path relative to src/ that an include names, "" for a system header."""
    local = os.path.normpath(os.path.join(os.path.dirname(path), header))
    for candidate in (local, os.path.normpath(os.path.join(src, header))):
        rel = os.path.relpath(candidate, src).replace(os.sep, "/")
        if not rel.startswith("..") and os.path.exists(candidate):
            return rel
    rel = os.path.normpath(header).replace(os.sep, "/")
    return rel if room_of(rel) in PROGRAM_ROOMS + MODEL_ROOMS + MACHINE_LAYER else ""


def included_room(src, path, header):
    """The room of src/ that an include names, "" for a system header."""
    return room_of(included_path(src, path, header))


def check_file(src, path, text):
    """The findings of one file, as (line, message)."""
    rel = os.path.relpath(path, src).replace(os.sep, "/")
    room = room_of(rel)
    found = []
    for m in INCLUDE.finditer(text):
        header = m.group(1)
        line = line_of(text, m.start())
        if room in MODEL_ROOMS:
            to = included_room(src, path, header)
            if to in PROGRAM_ROOMS:
                what = "the root object" if header.endswith("app/tal.h") else "the program tier"
                found.append((line, f'model room {room} includes "{header}" ({what})'))
            elif (to in MACHINE_LAYER
                  and included_path(src, path, header) not in MODEL_MACHINE_HEADERS):
                found.append((line, f'model room {room} includes "{header}" (the machine'
                                    ' layer beyond the file service)'))
        if room in SCREEN_ROOMS and included_room(src, path, header) == "app":
            if included_path(src, path, header) != ROOT_OBJECT:
                found.append((line, f'screen room {room} includes "{header}" (of app/ only'
                                    f' {ROOT_OBJECT})'))
        if room not in MACHINE_LAYER and DEVICE_HEADERS.match(header):
            found.append((line, f"includes the device library header <{header}>"
                                " outside the machine layer"))
    code = blank_out(text)
    for m in CALL.finditer(code):
        if not m.group("qual") and is_declaration(code, m.start("name")):
            continue
        if room in MACHINE_LAYER:
            continue
        call = (m.group("qual") or "").replace(" ", "").replace("\t", "") + m.group("name")
        found.append((line_of(code, m.start()), f"calls {call}() on a file directly,"
                                                " outside the machine layer"))
    for m in STREAM.finditer(code):
        if room in MACHINE_LAYER:
            continue
        found.append((line_of(code, m.start()), f"uses std::{m.group('name')} on a file"
                                                " directly, outside the machine layer"))
    return found


def check_tree(root):
    src = os.path.join(root, "src")
    findings = []
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".h", ".hpp", ".cpp", ".cc", ".c")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            findings += [(rel, line, what) for line, what in check_file(src, path, text)]
    return findings


# Samples for the self-test: (room/file, text, findings expected as line numbers).
SAMPLES = [
    ("register/a.cpp", '#include "app/tal.h"\n#include "register/store.h"\n', [1]),
    ("register/b.cpp", '#include "../browser/browser.h"\n#include "pc/machine.h"\n', [1, 2]),
    ("report/m.cpp", '#include "pc/files.h"\n#include "../pc/cp437.h"\n#include "pc/x.h"\n',
     [2, 3]),
    ("amounts/c.cpp", '#include "screen/screen.h"\n#include <string>\n', [1]),
    ("statement/d.cpp", '#include "print/printer.h"\n', [1]),
    ("browser/n.cpp", '#include "app/tal.h"\n#include "app/payees.h"\n#include "../app/x.h"\n'
                      '#include "browser/browser.h"\n', [2]),
    ("app/e.cpp", '#include "app/tal.h"\n#include "browser/browser.h"\n', []),
    ("app/f.cpp", "#include <ncursesw/curses.h>\n#include <cups/cups.h>\n#include <hpdf.h>\n"
                  "#include <SDL.h>\n#include <term.h>\n#include <cstdio>\n", [1, 2, 3, 4, 5]),
    ("pc/g.cpp", "#include <ncursesw/curses.h>\nint f() { return ::open(\"x\", 0); }\n", []),
    ("register/h.cpp",
     "int a(int fd) { return ::write(fd, \"\", 0); }\n"    # 1: global
     "void b() { if (write(1, p, 2) < 0) {} }\n"           # 2: bare
     "void c() { files.rename(a, b); out->write(p); }\n"   # member calls
     "void d() { std::FILE* f = std::fopen(\"x\", \"w\"); }\n"  # 4
     "void e() { pc::open(name); machine.files().fsync(); }\n"  # qualified, member
     "bool write(const std::string& s);\n"                 # a declaration
     "std::optional<int> open(std::string_view name);\n"   # a declaration
     "void g() { std::ofstream out(\"x\"); }\n"             # 8
     "// ::rename(a, b) in a comment\n"
     "const char* m = \"cannot write(\";\n"
     "void h() { return_code = fdatasync(fd); x = rename (a, b); }\n"  # 11 twice
     "void i() { write_all(fd); do_open(x); reopen(y); }\n"
     "auto j() { return fsync(fd); }\n",                   # 13
     [1, 2, 4, 8, 11, 11, 13]),
    ("sound/k.h", "/* #include \"app/tal.h\"\n */\nint l = 1'000; char q = '(';\n"
                  "#include <fstream>\n", []),
]


def self_test():
    import tempfile
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        src = os.path.join(root, "src")
        for rel, text, _ in SAMPLES:
            path = os.path.join(src, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        for rel in ["app/tal.h", "browser/browser.h", "screen/screen.h", "print/printer.h",
                    "register/store.h", "pc/machine.h", "pc/files.h", "pc/cp437.h"]:
            path = os.path.join(src, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(path, "a").close()
        for rel, text, expected in SAMPLES:
            path = os.path.join(src, rel)
            got = sorted(line for line, _ in check_file(src, path, text))
            if got != sorted(expected):
                failures += 1
                print(f"self-test {rel}: findings on lines {got}, not {sorted(expected)}")
                for line, what in check_file(src, path, text):
                    print(f"  {line}: {what}")
    print("self-test: " + ("passed" if failures == 0 else f"{failures} samples failed"))
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    findings = check_tree(os.path.abspath(root))
    for rel, line, what in findings:
        print(f"{rel}:{line}: {what}")
    if findings:
        print(f"{len(findings)} finding(s): the layers of src/ are not kept "
              "(the rules are at the top of tools/check-layers.py)")
        return 1
    print("layers kept: the model tier includes no program-tier header and of the machine "
          "layer only the file service; only the machine layer includes device headers and "
          "touches files")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
