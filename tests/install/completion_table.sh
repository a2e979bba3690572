#!/usr/bin/env bash
# tessarin-bank's bash completion as a table: the words on the line, the cursor's word, and what it
# completes to. Commands, options and argument kinds come from the tool's help; tables from the bank.
#   completion_table.sh COMPLETION_FILE TESSARIN_BANK
set -uo pipefail
completion=$1 tool=$2
folder=$(mktemp -d); trap 'rm -rf "$folder"' EXIT
cd "$folder"
. "$completion"
"$tool" new a.mdb >/dev/null || { echo "FAIL: could not make a bank"; exit 1; }
touch notes.txt
mkdir sub
failures=0

# complete WORDS...: the line's words, the last being the one under the cursor; prints the sorted answers
complete_line() {
  COMP_WORDS=("$tool" "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _tessarin_bank
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort -u | paste -sd' '
}

# row "WORDS" "EXPECTED" [contains]: EXPECTED the whole answer, or with "contains" words it includes
row() {
  local words=$1 expected=$2 how=${3:-exactly} got word
  local -a line=()
  read -r -a line <<<"$words"
  [[ $words == *" " || -z $words ]] && line+=("")
  got=$(complete_line "${line[@]}")
  if [[ $how == contains ]]; then
    for word in $expected; do
      [[ " $got " == *" $word "* ]] || { echo "FAIL: '$words' -> '$got' lacks $word"; failures=$((failures + 1)); return; }
    done
  elif [[ $got != "$expected" ]]; then
    echo "FAIL: '$words' -> '$got', expected '$expected'"; failures=$((failures + 1)); return
  fi
  echo "ok: '$words' -> '$got'"
}

#   the line                  what it completes to
row ""                        "new import tables schema count export sql check --help --version" contains
row "ex"                      "export"
row "--v"                     "--version"
row "frobnicate "             ""
row "count "                  "a.mdb sub"
row "count a"                 "a.mdb"
row "count a.mdb "            "tiku"
row "schema a.mdb t"          "tiku"
row "schema a.mdb x"          ""
row "count nowhere.mdb "      ""
row "import a.mdb "           "a.mdb notes.txt sub"
row "sql a.mdb "              ""
row "export -"                "--help" contains
row "count a.mdb tiku "       ""

# A tool with a command and options this completion has never seen: they complete all the same.
cat > newer-tool <<'TOOL'
#!/usr/bin/env bash
case "$*" in
  --help) printf 'usage: tessarin-bank COMMAND ARGUMENTS...\n\nCommands:\n  export FILE TABLE       print a table\n  salvage DAMAGED NEW     rescue a bank\n\nExit codes: 0\n' ;;
  "export --help") printf 'usage: tessarin-bank export FILE TABLE [--csv] [--limit N]\n\nPrints.\n' ;;
  "salvage --help") printf 'usage: tessarin-bank salvage DAMAGED NEW\n\nRescues.\n' ;;
  "tables a.mdb") printf 'tiku\n学生 名单\n' ;;
  *) exit 2 ;;
esac
TOOL
chmod +x newer-tool
tool=$folder/newer-tool
row ""                              "--help --version export salvage"
row "export -"                      "--csv --help --limit"
row "export --limit "               ""
row "export --limit 5 a.mdb "       "tiku 学生\\ 名单"
row "export --csv a.mdb 学"          "学生\\ 名单"
row "salvage "                      "a.mdb sub"
row "salvage a.mdb "                "a.mdb sub"
row "salvage a.mdb new.mdb "        ""

# A bank of Access's own with many tables: every table, names with spaces quoted for the shell.
fixtures=${TESSARIN_FIXTURES:-}
if [[ -f $fixtures/testV2000.mdb ]]; then
  cp "$fixtures/testV2000.mdb" real.mdb
  tool=$2
  expected=$("$tool" tables real.mdb | while IFS= read -r t; do printf '%q\n' "$t"; done | LC_ALL=C sort -u | paste -sd' ')
  row "export real.mdb " "$expected"
else
  echo "skipped the real bank: the fixtures folder is absent"
fi

exit $((failures > 0))
