# Merges the benchmark outputs into the one table `make bench` prints:
#   prefix.tsv  prefix<TAB>outcome<TAB>system.reg MiB         (zomar_prefix_check)
#               lookup<TAB>home<TAB>ms; bighome<TAB>home<TAB>first find ms<TAB>whole ms
#   core.csv    Google Benchmark CSV with repetitions           (zomar_core_bench)
#   gui.csv     Qt Test CSV                                     (zomar_gui_bench)
#   startup.tsv row<TAB>platform<TAB>program<TAB>mapped ms<TAB>idle ms<TAB>peak RSS MiB
#               (zomar_startup_bench; row startup or startup-30, program editor, forms or bare)
#   instructions.tsv instructions<TAB>row<TAB>platform<TAB>program<TAB>GUI<TAB>lookup<TAB>other
#               (zomar_startup_bench --profile: callgrind, one file per thread)
# The start-up is held to the forms floor (the editor's own forms, uic'd and bare); the bare
# window is what Qt costs for one window at all.
# The targets live here, in one place. Nothing fails on a figure; the table only tells.

BEGIN {
    FS = "\t"
    label["load"] = "Core: load (ReadBlocks, page cache)"
    label["load_and_rosters/largest"] = "Core: load + both rosters, largest house"
    label["busyo_list/largest"] = "Core: warlord roster, largest house"
    label["kyoten_list/largest"] = "Core: stronghold roster, largest house"
    label["busyo_list/every_house"] = "Core: warlord rosters, all 22 houses"
    label["kyoten_list/every_house"] = "Core: stronghold rosters, all 22 houses"
    label["apply/busyo"] = "Core: warlord apply"
    label["apply/kyoten"] = "Core: stronghold apply"
    label["save"] = "Core: save (WriteBlocks, fsync)"
    label["save/with_backup"] = "Core: save with backup copy"
    label["factionChange/rebuild"] = "GUI: faction change, both rosters"
    label["factionChange/rebuild and paint"] = "GUI: faction change + paint"
    label["load/"] = "GUI: load fills rosters and fields"
    label["historyOpen/20 copies"] = "GUI: history opens, 20 copies"
    label["historyOpen/300 copies"] = "GUI: history opens, 300 copies"
    label["historyOpen/20 copies beside 2000 foreign files"] = "GUI: history opens, 20 copies + 2000 others"
    order = "load_and_rosters/largest load busyo_list/largest kyoten_list/largest " \
            "busyo_list/every_house kyoten_list/every_house apply/busyo apply/kyoten " \
            "save save/with_backup"
    guiOrder = "factionChange/rebuild factionChange/rebuild_and_paint load/ " \
               "historyOpen/20_copies historyOpen/300_copies " \
               "historyOpen/20_copies_beside_2000_foreign_files"

    targetNs["load_and_rosters/largest"] = 50000
    targetMs["factionChange/rebuild"] = 2
    targetMs["factionChange/rebuild and paint"] = 2
    startupRatio = 1.05
    memoryMiB = 1.5
}

function duration(ns) {
    if (ns < 1000) return sprintf("%.1f ns", ns)
    if (ns < 1000000) return sprintf("%.1f us", ns / 1000)
    return sprintf("%.2f ms", ns / 1000000)
}

function toNs(value, unit) {
    if (unit == "us") return value * 1000
    if (unit == "ms") return value * 1000000
    if (unit == "s") return value * 1000000000
    return value
}

function millions(n) { return sprintf("%.1f M", n / 1e6) }

function unquote(s) { gsub(/"/, "", s); return s }

function row(figure, median, forms, bare, versus, target, met) {
    printf "%-42s %11s %11s %11s %9s %11s  %s\n", figure, median, forms, bare, versus, target, met
}

function ms(value) { return sprintf("%.1f ms", value) }

function verdict(ok) { return ok ? "yes" : "NO" }

FILENAME ~ /prefix/ && $1 == "lookup" { lookupWhat = $2; lookupMs = $3; next }
FILENAME ~ /prefix/ && $1 == "bighome" { big[++nBig] = $2; bigFirst[nBig] = $3; bigWhole[nBig] = $4; next }
FILENAME ~ /prefix/ { prefixState = $2; prefixMiB = $3; next }

FILENAME ~ /core/ {
    n = split($0, f, ",")
    name = unquote(f[1])
    if (n < 5 || name !~ /_median$/) next
    sub(/_median$/, "", name)
    sub(/\/real_time$/, "", name)
    coreNs[name] = toNs(f[3] + 0, f[5])
    next
}

FILENAME ~ /gui/ {
    n = split($0, f, ",")
    if (n < 4) next
    key = unquote(f[1]) "/" unquote(f[2])
    guiMs[key] = f[4] + 0
    next
}

FILENAME ~ /instructions/ {
    if ($1 != "instructions") next
    key = $2 SUBSEP $3
    if (!(key in seenProfile)) { seenProfile[key] = 1; profiles[++nprofiles] = key }
    guiIr[key, $4] = $5; lookupIr[key, $4] = $6; otherIr[key, $4] = $7
    next
}

FILENAME ~ /startup/ {
    if ($1 != "startup" && $1 != "startup-30") next
    if ($1 == "startup" && $3 == "editor") platforms = platforms " " $2
    mapped[$1, $2, $3] = $4; idle[$1, $2, $3] = $5; rss[$1, $2, $3] = $6
    next
}

END {
    row("Figure (median)", "Editor", "Forms floor", "Bare window", "vs forms", "Target", "Met")
    row("------", "------", "-----------", "-----------", "--------", "------", "---")
    np = split(platforms, plist, " ")
    for (i = 1; i <= np; i++) {
        p = plist[i]
        k = "startup" SUBSEP p
        ed = mapped[k, "editor"]; fl = mapped[k, "forms"]
        row("Start-up to mapped (" p ")", ms(ed), ms(fl), ms(mapped[k, "bare"]),
            sprintf("%.2fx", fl > 0 ? ed / fl : 0), "", "")
        ed = idle[k, "editor"]; fl = idle[k, "forms"]
        ratio = fl > 0 ? ed / fl : 0
        row("Start-up to shown and idle (" p ")", ms(ed), ms(fl), ms(idle[k, "bare"]),
            sprintf("%.2fx", ratio), sprintf("<= %.2fx", startupRatio),
            verdict(ratio <= startupRatio))
        k30 = "startup-30" SUBSEP p
        if ((k30, "editor") in idle) {
            ed = idle[k30, "editor"]; fl = idle[k30, "forms"]
            ratio30 = fl > 0 ? ed / fl : 0
            row("  ... home with 30 prefixes (" p ")", ms(ed), ms(fl), ms(idle[k30, "bare"]),
                sprintf("%.2fx", ratio30), sprintf("%.2fx +-0.05", ratio),
                verdict(ratio30 - ratio <= 0.05 && ratio - ratio30 <= 0.05))
        }
        b = idle[k, "bare"]
        row("  ... forms floor vs bare window (" p ")", "", "", "",
            sprintf("%.2fx", b > 0 ? idle[k, "forms"] / b : 0), "", "")
        diff = rss[k, "editor"] - rss[k, "forms"]
        row("Peak resident memory (" p ")", sprintf("%.1f MiB", rss[k, "editor"]),
            sprintf("%.1f MiB", rss[k, "forms"]), sprintf("%.1f MiB", rss[k, "bare"]),
            sprintf("%+.1f MiB", diff), sprintf("<= +%.1f MiB", memoryMiB),
            verdict(diff <= memoryMiB))
    }
    if (np == 0) row("Start-up: not measured", "", "", "", "", "", "")

    for (i = 1; i <= nprofiles; i++) {
        split(profiles[i], rp, SUBSEP)
        key = profiles[i]
        own = (guiIr[key, "editor"] - guiIr[key, "forms"]) / 1e6
        if (rp[1] == "startup")
            figure = "Instructions, GUI thread (" rp[2] ")"
        else
            figure = "  ... GUI thread, home with 30 prefixes"
        row(figure, millions(guiIr[key, "editor"]), millions(guiIr[key, "forms"]),
            millions(guiIr[key, "bare"]), sprintf("%+.1f M", own), "", "")
        row("  ... lookup thread (starts after 300 ms)", millions(lookupIr[key, "editor"]), "",
            "", "", "", "")
        row("  ... Qt's other threads", millions(otherIr[key, "editor"]),
            millions(otherIr[key, "forms"]), millions(otherIr[key, "bare"]), "", "", "")
    }

    ng = split(guiOrder, glist, " ")
    for (i = 1; i <= ng; i++) {
        key = glist[i]
        gsub(/_/, " ", key)
        if (!(key in guiMs)) continue
        target = ""; met = ""
        if (key in targetMs) {
            target = sprintf("< %g ms", targetMs[key]); met = verdict(guiMs[key] < targetMs[key])
        }
        row(label[key], duration(guiMs[key] * 1000000), "", "", "", target, met)
    }
    if (ng > 0 && !("load/" in guiMs)) row("GUI: not measured (no windows built)", "", "", "", "", "", "")

    nc = split(order, clist, " ")
    for (i = 1; i <= nc; i++) {
        key = clist[i]
        if (!(key in coreNs)) continue
        target = ""; met = ""
        if (key in targetNs) { target = "< " duration(targetNs[key]); met = verdict(coreNs[key] < targetNs[key]) }
        row(label[key], duration(coreNs[key]), "", "", "", target, met)
    }
    if (prefixState != "")
        printf "\nWine registry: %s MiB of system.reg; %s.\n", prefixMiB, prefixState
    if (lookupWhat != "")
        row("game-folder lookup (" lookupWhat ")", sprintf("%.1f ms", lookupMs), "", "", "",
            "< 100 ms", verdict(lookupMs < 100))
    # Big Steam homes: 読込 waits for the first find at most 2 s; the rest goes on behind it.
    for (i = 1; i <= nBig; i++) {
        row(big[i] ", first find", sprintf("%.1f ms", bigFirst[i]), "", "", "", "< 2000 ms",
            verdict(bigFirst[i] < 2000))
        row("  ... whole lookup", sprintf("%.1f ms", bigWhole[i]), "", "", "", "", "")
    }
}
