#!/usr/bin/env bash
# "quorlune.scr /c" under Wine on the virtual X server, driven by keys
# (xdotool), with the settings in Wine's registry and the photo list in the
# prefix's local application-data folder: the dialog opens with the
# registry's values, OK (Enter, the default button) writes them back as the
# controls show them, Escape (Cancel) writes nothing.
#
# Usage: config-dialog-test.sh <quorlune.scr> [screenshot.png]
# Needs WINEPREFIX, WINELOADER and DISPLAY (scripts/windows-build.sh sets
# them); a screenshot of the open dialog is written when a path is given.
set -uo pipefail
scr=$1
shot=${2:-}
wine=${WINELOADER:-wine}
key='HKCU\Software\Quindle\Vorlune Screen Saver'
title='Configure Quindle Tickwell Screen Saver'
passed=0
failed=0

fail() {
  echo "FAILED: $*"
  failed=$((failed + 1))
}
expect_eq() {  # what expected actual
  if [ "$2" == "$3" ]; then
    passed=$((passed + 1))
  else
    fail "$1: expected [$2], got [$3]"
  fi
}

reg_clear() { "$wine" reg delete "$key" /f >/dev/null 2>&1 || true; }
reg_set() { "$wine" reg add "$key" /v "$1" /t REG_SZ /d "$2" /f >/dev/null 2>&1; }
reg_get() {
  local line
  line=$("$wine" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | grep -E "^ +$1 +REG_SZ" || true)
  if [ -z "$line" ]; then
    echo "<missing>"
  else
    sed -E "s/^ +$1 +REG_SZ +//" <<<"$line"
  fi
}
reg_dump() {
  local name
  for name in UpdateFrequency Speed StretchMode DisplayInSequence ShowQuindleInfo; do
    echo "$name=$(reg_get "$name")"
  done
}

appdata=$("$wine" cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
folder=$("$wine" winepath -u "$appdata" 2>/dev/null | tr -d '\r')
list_dir="$folder/Quindle/Vorlune Screen Saver"
list="$list_dir/FileList.txt"
mkdir -p "$list_dir"

write_list() { printf '%s\r\n' "$@" >"$list"; }

dialog_pid=
window=
# Starts the dialog and waits for its window, which then has the keyboard.
start_dialog() {
  "$wine" "$scr" /c >/dev/null 2>&1 &
  dialog_pid=$!
  window=
  for _ in $(seq 1 150); do
    window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.2
  done
  if [ -z "$window" ]; then
    fail "no dialog window titled \"$title\""
    return 1
  fi
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus --sync "$window"
  sleep 1
}
key() { xdotool key --clearmodifiers "$1"; sleep 0.3; }
# The dialog's process ends within 20 seconds.
expect_ends() {
  local waited=0
  while kill -0 "$dialog_pid" 2>/dev/null && [ $waited -lt 100 ]; do
    sleep 0.2
    waited=$((waited + 1))
  done
  if kill -0 "$dialog_pid" 2>/dev/null; then
    fail "the dialog did not end"
    kill "$dialog_pid" 2>/dev/null
    return
  fi
  wait "$dialog_pid"
  expect_eq "exit code" 0 $?
}

# ---- OK stores the values as the controls show them: stored -> expected
cases=(
  "20000 0 3 True True|10000 1 -1 True True"
  "-5 5000 2 False False|0 1000 2 False False"
  "0 250 1 False True|0 250 1 False True"
)
for case in "${cases[@]}"; do
  read -r frequency speed stretch order info <<<"${case%|*}"
  read -r wantFrequency wantSpeed wantStretch wantOrder wantInfo <<<"${case#*|}"
  reg_clear
  reg_set UpdateFrequency "$frequency"
  reg_set Speed "$speed"
  reg_set StretchMode "$stretch"
  reg_set DisplayInSequence "$order"
  reg_set ShowQuindleInfo "$info"
  write_list 'C:\photos\b.jpg' 'C:\photos\a dir\A.png' 'C:\photos\b.jpg'
  start_dialog || continue
  if [ -n "$shot" ] && [ "$frequency" == "0" ]; then
    import -window root "$shot" 2>/dev/null || fail "no screenshot"
  fi
  key Return
  expect_ends
  expect_eq "UpdateFrequency from $frequency" "$wantFrequency" "$(reg_get UpdateFrequency)"
  expect_eq "Speed from $speed" "$wantSpeed" "$(reg_get Speed)"
  expect_eq "StretchMode from $stretch" "$wantStretch" "$(reg_get StretchMode)"
  expect_eq "DisplayInSequence" "$wantOrder" "$(reg_get DisplayInSequence)"
  expect_eq "ShowQuindleInfo" "$wantInfo" "$(reg_get ShowQuindleInfo)"
  expect_eq "photo list" $'C:\\photos\\b.jpg\r\nC:\\photos\\a dir\\A.png\r\nC:\\photos\\b.jpg\r' \
    "$(cat "$list")"
done

# ---- Escape leaves the registry and the list as they were, after a change
reg_clear
reg_set UpdateFrequency 20000
reg_set Speed 0
reg_set StretchMode 3
reg_set DisplayInSequence True
write_list 'C:\photos\one.jpg' 'C:\photos\two.jpg'
before=$(reg_dump)
list_before=$(od -c "$list")
if start_dialog; then
  # The first photo selected and moved down (in sequence the move buttons
  # are there: Tab order reaches them after the list), then Escape.
  key Down
  key Escape
  expect_ends
  expect_eq "registry after Escape" "$before" "$(reg_dump)"
  expect_eq "list after Escape" "$list_before" "$(od -c "$list")"
fi

# ---- A settings key without values: the dialog shows the defaults and OK
# writes them all
reg_clear
"$wine" reg add "$key" /f >/dev/null 2>&1
write_list 'C:\photos\one.jpg'
if start_dialog; then
  key Return
  expect_ends
  expect_eq "defaults written" $'UpdateFrequency=10\nSpeed=1000\nStretchMode=0\nDisplayInSequence=False\nShowQuindleInfo=True' \
    "$(reg_dump)"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
