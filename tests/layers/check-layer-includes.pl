#!/usr/bin/env perl
# Checks every #include, and every use of a storage library's handles and calls, against
# the table of allowed directions between folders (layers.table): a folder includes only
# from the folders its line names, so no arrow runs back up and each storage library stays
# inside its own implementation. Known tangles are listed in the table one file at a time;
# an entry that no longer tangles fails too, so the table cannot go stale.
# Usage: check-layer-includes.pl SOURCE_DIR [TABLE]
use strict;
use warnings;
use File::Basename qw(dirname);
use File::Find;
use File::Spec;

my $root = File::Spec->rel2abs(shift // die "usage: $0 SOURCE_DIR [TABLE]\n");
my $table = shift // dirname(File::Spec->rel2abs($0)) . '/layers.table';

my (%allowed, %tangle, %seen, @folders);
open(my $in, '<', $table) or die "$table: $!\n";
while (<$in>) {
    s/#.*//;
    next unless /\S/;
    my ($first, @rest) = split;
    if ($first eq 'tangle') {
        $tangle{"$rest[0] $rest[1]"} = 1;
    } else {
        $first =~ s/:$//;
        push @folders, $first;
        $allowed{$first} = {map { $_ => 1 } @rest};
    }
}
close $in;
@folders = sort { length($b) <=> length($a) } @folders;

# The folder of a path below the root: the longest folder of the table it lies in.
sub folderOf {
    my ($path) = @_;
    for my $folder (@folders) {
        return $folder if index($path, "$folder/") == 0;
    }
    return '';
}

# Where an included header lives, as a path below the root; undef for a header of the
# compiler, Qt or a test framework. The storage libraries count as folders of their own.
sub headerPath {
    my ($file, $header) = @_;
    return "lib/sqlite3/$header" if $header =~ /^sqlite3(ext)?\.h$/;
    return "lib/libpq/$header" if $header =~ /^libpq(-fe\.h|\/)/;
    for my $candidate (dirname($file) . "/$header", "src/$header", "tests/$header") {
        next unless -e "$root/$candidate";
        my @parts;
        for my $part (split m{/}, $candidate) {
            if ($part eq '..') { pop @parts } elsif ($part ne '.') { push @parts, $part }
        }
        return join('/', @parts);
    }
    return undef;
}

my $status = 0;
sub check {
    my ($file, $line, $target, $what) = @_;
    my $from = folderOf($file);
    my $to = folderOf($target);
    return if $from eq '' || $to eq '' || $from eq $to || $allowed{$from}{$to};
    if ($tangle{"$file $to"}) {
        $seen{"$file $to"} = 1;
        print "known tangle: $file:$line: $what ($from -> $to)\n";
        return;
    }
    print "$file:$line: $what: $from may not include from $to\n";
    $status = 1;
}

my @files;
find({no_chdir => 1,
      wanted => sub { push @files, File::Spec->abs2rel($_, $root) if -f && /\.(h|cpp|c)$/ }},
     grep { -d } map { "$root/$_" } qw(src bench tests fuzz));

for my $file (sort @files) {
    open(my $fh, '<', "$root/$file") or die "$file: $!\n";
    my (%named);
    while (my $text = <$fh>) {
        if ($text =~ /^\s*#\s*include\s*[<"]([^>"]+)[>"]/) {
            my $target = headerPath($file, $1);
            check($file, $., $target, "includes $1") if defined $target;
            next;
        }
        # A storage library's handles and calls count as an include of its header.
        (my $code = $text) =~ s{//.*}{};
        if (!$named{sqlite3} && $code =~ /\b(sqlite3|sqlite3_[a-z0-9_]+)\b/) {
            $named{sqlite3} = 1;
            check($file, $., 'lib/sqlite3/sqlite3.h', "names $1");
        }
        if (!$named{libpq} && $code =~ /\b(PGconn|PGresult|PQ[a-z]+)\b/) {
            $named{libpq} = 1;
            check($file, $., 'lib/libpq/libpq-fe.h', "names $1");
        }
    }
    close $fh;
}

for my $key (sort keys %tangle) {
    next if $seen{$key};
    print "layers.table: the tangle $key is gone: remove it from the table\n";
    $status = 1;
}
exit $status;
