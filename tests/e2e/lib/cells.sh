# Reading colours back from a tmux capture. Sourced by the terminal tests.

# The cells of a capture with -e, one line per cell: row, column, foreground, background,
# character, separated by tabs. tmux writes a colour only where it changes, also across lines, so the state
# is carried along. Bytes are counted, so a UTF-8 character's tail joins its cell.
cells() {
    LC_ALL=C awk '
        BEGIN { for (i = 128; i < 256; i++) code[sprintf("%c", i)] = i; fg = 39; bg = 49; OFS = "\t" }
        function sgr(params,   n, p, k) {
            n = split(params, p, ";")
            if (n == 0) { fg = 39; bg = 49; return }
            for (k = 1; k <= n; k++) {
                v = p[k] + 0
                if (v == 0) { fg = 39; bg = 49 }
                else if ((v >= 30 && v <= 37) || v == 39 || (v >= 90 && v <= 97)) fg = v
                else if ((v >= 40 && v <= 47) || v == 49 || (v >= 100 && v <= 107)) bg = v
                else if (v == 38 || v == 48) k += 2   # 256-colour forms: not ours
            }
        }
        {
            line = $0; n = length(line); column = 0; i = 1
            while (i <= n) {
                c = substr(line, i, 1)
                if (c == "\033" && substr(line, i + 1, 1) == "[") {
                    j = i + 2
                    while (j <= n && substr(line, j, 1) !~ /[@-~]/) j++
                    if (substr(line, j, 1) == "m") sgr(substr(line, i + 2, j - i - 2))
                    i = j + 1
                    continue
                }
                if ((c in code) && code[c] < 192) { text[NR, column] = text[NR, column] c; i++; continue }
                column++
                text[NR, column] = c; fgs[NR, column] = fg; bgs[NR, column] = bg
                i++
            }
            width[NR] = column
        }
        END {
            for (r = 1; r <= NR; r++)
                for (k = 1; k <= width[r]; k++) print r, k, fgs[r, k], bgs[r, k], text[r, k]
        }'
}
