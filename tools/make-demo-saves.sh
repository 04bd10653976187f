#!/usr/bin/env bash
# Makes a Wine prefix holding an installed-looking game with three save files of invented
# data, for trying the editor out:  tools/make-demo-saves.sh PREFIX
# The registry names C:\Games\ZOMAR; the saves are PREFIX/drive_c/Games/ZOMAR/Data_S/save.00[1-3].
set -euo pipefail
export LC_ALL=C # lengths in bytes; the names below are UTF-8 and converted explicitly

[[ $# -eq 1 ]] || { echo "usage: $0 PREFIX" >&2; exit 2; }
prefix=$1
data="$prefix/drive_c/Games/ZOMAR/Data_S"

surnames=(青柳 赤沼 石黒 岩淵 上条 大槻 片岡 川端 菊川 黒沢 小峰 坂東 篠原 杉原 高塚 千草
          津島 戸塚 中森 西條 野々宮 蓮沼 日比野 深津 堀越 真柴 三国 村瀬 森永 八代 湯浅 若槻)
givens=(一郎 源吾 小六 与一 弥平 新八 勘助 数馬 主水 左近 右京 兵庫 典膳 隼人 伊織 内蔵助
        鉄之進 喜平次 庄左衛門 清十郎)
places=(霧 砂 湖 鷹 鶴 楓 岩 星 月 風 雪 花 柊 椿 蛍 雲 泉 浪 杉 梢)
kinds=(ヶ谷城 丘城 浜砦 原館 山城 ノ城)

# One byte from a number 0..255.
byte() { local hex; printf -v hex '\\x%02x' "$1"; printf "$hex"; }
# n random bytes: the parts of a record the game keeps and the editor never reads.
filler() { head -c "$1" /dev/urandom; }
# A name field: CP932 bytes, NUL-padded to the field's width; a name must fit whole.
name() {
    local text=$1 width=$2 encoded
    encoded=$(printf %s "$text" | iconv -f UTF-8 -t CP932)
    ((${#encoded} <= width)) || { echo "name too long for $width bytes: $text" >&2; exit 1; }
    printf %s "$encoded"
    head -c $((width - ${#encoded})) /dev/zero
}
# A random byte from LO..HI.
random_byte() { byte $((RANDOM % ($2 - $1 + 1) + $1)); }

# House of record i in save s: mostly the 22 houses in turn, a few in none (0) and a few in
# codes above 22, which the editor never lists.
house() {
    local i=$1 s=$2
    if ((i % 17 == 16)); then byte 0; elif ((i % 23 == 22)); then byte 30; else byte $(((i * 7 + s * 3) % 22 + 1)); fi
}

warlords() {
    local s=$1 i
    for ((i = 0; i < 102; i++)); do
        name "${surnames[(i + s) % ${#surnames[@]}]}${givens[(i * 7 + s) % ${#givens[@]}]}" 14
        house "$i" "$s"
        random_byte 20 99        # combat
        filler 3
        random_byte 1 60         # troops, x100
        random_byte 0 30         # guns, x100
        random_byte 0 12         # cannons, x10
    done
}

strongholds() {
    local s=$1 i strength garrison food
    for ((i = 0; i < 62; i++)); do
        name "${places[(i + s) % ${#places[@]}]}${kinds[(i / ${#places[@]} + s) % ${#kinds[@]}]}" 8
        filler 153
        house $((i + 5)) "$s"
        filler 1
        strength=$((RANDOM % 81 + 10)) garrison=$((RANDOM % 76 + 5)) food=$((RANDOM % 90 + 10))
        byte "$strength"; byte "$garrison"
        random_byte 0 40         # guns, x100
        byte "$food"
        random_byte 5 99         # koku
        random_byte 1 30         # income, x1000
        random_byte 1 90         # population, x1000
        # The game's second copies: mostly equal, sometimes lagging behind.
        if ((i % 9 == 4)); then byte $((strength / 2)); else byte "$strength"; fi
        byte "$garrison"; byte "$food"
        filler 5
    done
}

save() {
    local s=$1
    RANDOM=$((s * 7919))
    warlords "$s"
    strongholds "$s"
    filler $((21 * 178))             # slots 62..82
    filler 167                       # slot 83, up to the fleet
    for _ in 1 2 3 4 5 6; do random_byte 0 15; done
    filler 5
    filler $((19364 - 17196))        # between Block B and the treasury
    local funds=$(((s * 104729) % 500000 + 20000))
    for k in 0 8 16 24; do byte $(((funds >> k) & 255)); done
    filler 1116                      # the rest of the file
}

mkdir -p "$data" "$prefix/dosdevices"
ln -sfn ../drive_c "$prefix/dosdevices/c:"
for s in 1 2 3; do
    save "$s" > "$data/save.00$s"
done

cat > "$prefix/system.reg" <<'REG'
WINE REGISTRY Version 2
;; All keys relative to REGISTRY\\Machine

#arch=win64

[Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZOMAR1.EXE] 1700000000
#time=1da1b2c3d4e5f60
@="C:\\Games\\ZOMAR\\ZOMAR1.EXE"
"Path"="C:\\Games\\ZOMAR"
REG
echo "Demo prefix: $prefix (saves in $data)"
