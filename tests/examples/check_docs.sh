#!/usr/bin/env bash
# The README and the manual in docs/ stay true to the tree: every fenced C
# and C++ block compiles against the library's headers (as C99 and C++20)
# and links with the library just built (a block with a main as a program,
# any other as an object); every `make <target>` they name is a target of
# the Makefile; every benchmark program and case they name is in bench/;
# every page they link to is there.
#   MC_SOURCE_DIR  the source tree          MC_WORK_DIR  scratch (emptied)
#   MC_LIBRARY_DIR the folder of libmapcore.so
#   MC_CC, MC_CXX, MC_C_FLAGS, MC_CXX_FLAGS, MC_LINK_FLAGS  compilers and the
#                  build's own flags (the sanitizers of the test build)
set -euo pipefail
cd "$MC_SOURCE_DIR"
rm -rf "$MC_WORK_DIR" && mkdir -p "$MC_WORK_DIR"
pages=(README.md docs/*.md)
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

# Each block into a file of its own: <page>_<line>.c or .cpp.
for page in "${pages[@]}"; do
  awk -v out="$MC_WORK_DIR/$(echo "$page" | tr '/.' '__')" '
    /^```(c|cpp)$/ { file = out "_" NR "." substr($0, 4); next }
    /^```/ { file = ""; next }
    file != "" { print > file }' "$page"
done

shopt -s nullglob
blocks=("$MC_WORK_DIR"/*.c "$MC_WORK_DIR"/*.cpp)
[ ${#blocks[@]} -gt 0 ] || fail "no C or C++ block found"
for block in "${blocks[@]}"; do
  case $block in
    *.c) compile=("$MC_CC" -std=c99 -pedantic) flags=$MC_C_FLAGS ;;
    *) compile=("$MC_CXX" -std=c++20) flags=$MC_CXX_FLAGS ;;
  esac
  if grep -q 'int main' "$block"; then
    link=(-L"$MC_LIBRARY_DIR" -lmapcore -Wl,-rpath,"$MC_LIBRARY_DIR" -o "${block%.*}")
  else
    link=(-c -o "${block%.*}.o")
  fi
  # shellcheck disable=SC2086  # the flags are lists of words
  "${compile[@]}" -Wall -Wextra -Werror $flags -I"$MC_SOURCE_DIR" "$block" "${link[@]}" $MC_LINK_FLAGS \
    || fail "the block of $(basename "$block") does not build"
done

for target in $(grep -ohE '(^|`)make [a-z-]+' "${pages[@]}" | sed 's/^`\?make //' | sort -u); do
  grep -q "^$target:" Makefile || fail "make $target: no such target in the Makefile"
done
for bench in $(grep -oh '\bbench_[a-z0-9]*' "${pages[@]}" | sort -u); do
  [ -f "bench/$bench.cpp" ] || fail "$bench: no bench/$bench.cpp"
done
for case in $(grep -oh '\bBM_[A-Za-z][A-Za-z0-9]*' "${pages[@]}" | sort -u); do
  grep -q "\b$case\b" bench/*.cpp || fail "$case: no such benchmark in bench/"
done
for page in "${pages[@]}"; do
  for link in $(grep -oh '](\([a-z./-]*\.md\)' "$page" | sed 's/^](//'); do
    [ -f "$(dirname "$page")/$link" ] || fail "$page links to $link, which is not there"
  done
done
echo "${#blocks[@]} blocks built"
exit $failed
