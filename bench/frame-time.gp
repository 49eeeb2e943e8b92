# Frame time against shell count from furbench's plot data, one panel per model and size.
# Run by scripts/bench.sh:  gnuplot -e "data='furbench.dat'; out='frame-time.svg'" frame-time.gp
# The shell axis is log2, so that 1 to 30 shells, the demo's range, take half the width.
if (!exists("data") || !exists("out")) {
    print "frame-time.gp: set data and out, e.g. -e \"data='furbench.dat'; out='frame-time.svg'\""
    exit status 2
}
panels = system("sed -n 's/^# panel //p' '" . data . "' | tr ' ' '_'")
commit = system("sed -n '1s/.*commit \\([^,]*\\),.*/\\1/p' '" . data . "'")
threads = system("sed -n '1s/.*llvmpipe threads: //p' '" . data . "'")
n = words(panels)
columns = (n > 1) ? 2 : 1
rows = (n + columns - 1) / columns

set terminal svg size 1100, 420 * rows dynamic noenhanced font "DejaVu Sans,11" background "#ffffff"
set output out
set multiplot layout rows, columns title sprintf("Frame time against shell count (commit %s, llvmpipe threads: %s)", commit, threads)
set logscale x 2
set logscale y 10
set xlabel "shells"
set ylabel "ms per frame (median, wall clock)"
set grid xtics ytics
set key top left font ",9" spacing 0.9
set style data linespoints
colors = "#d62728 #1f77b4 #17becf #9467bd #2ca02c #ff7f0e #8c564b #7f7f7f"
do for [p = 1:n] {
    set title sprintf("%s, %s", word(panels, p)[1:strstrt(word(panels, p), "_") - 1], word(panels, p)[strstrt(word(panels, p), "_") + 1:])
    plot for [c = 2:9] data index (p - 1) using 1:c title columnheader(c) \
         linecolor rgb word(colors, c - 1) linewidth 1.5 pointsize 0.6 pointtype 7
}
unset multiplot
