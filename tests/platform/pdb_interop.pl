#!/usr/bin/perl
# The independent side of the database file interchange tests, on Debian's
# Palm::PDB module.
#
#   pdb_interop.pl dump FILE    prints the file as Palm::PDB reads it, in the
#                               form the C++ test prints its own view
#   pdb_interop.pl write DIR    writes the sample files listed below into DIR
use strict;
use warnings;
use Palm::PDB;
use Palm::Raw;

# Palm::Raw registers itself for record databases only.
Palm::PDB::RegisterPRCHandlers("Palm::Raw", ["", ""]);

my @header_bits = (
  [ResDB => 0x0001], [ReadOnly => 0x0002], [AppInfoDirty => 0x0004], [Backup => 0x0008],
  [OKToInstallNewer => 0x0010], [ResetAfterInstall => 0x0020], [CopyPrevention => 0x0040],
  [Stream => 0x0080], [Hidden => 0x0100], [LaunchableData => 0x0200], [Recyclable => 0x0400],
  [Bundle => 0x0800], [Open => 0x8000],
);

sub block { defined $_[0] ? unpack("H*", $_[0]) : "-" }

sub dump_file {
  my ($file) = @_;
  my $pdb = Palm::PDB->new;
  $pdb->Load($file) or die "cannot load $file\n";
  my $attributes = 0;
  for my $bit (@header_bits) {
    $attributes |= $bit->[1] if $pdb->{attributes}{ $bit->[0] };
  }
  print "name=$pdb->{name}\n";
  printf "attributes=%d version=%d\n", $attributes, $pdb->{version};
  printf "type=%s creator=%s seed=%d\n", unpack("H8", $pdb->{type}), unpack("H8", $pdb->{creator}),
    $pdb->{uniqueIDseed};
  printf "dates=%d,%d,%d modnum=%d\n", $pdb->{ctime}, $pdb->{mtime}, $pdb->{baktime}, $pdb->{modnum};
  print "appinfo=", block($pdb->{appinfo}), "\n";
  print "sort=", block($pdb->{sort}), "\n";
  for my $r (@{ $pdb->{records} || [] }) {
    my $a = $r->{attributes};
    my $bits = ($a->{Delete} ? 0x80 : 0) | ($a->{Dirty} ? 0x40 : 0) | ($a->{Busy} ? 0x20 : 0) |
               ($a->{Secret} ? 0x10 : 0);
    # Palm::PDB keeps the category only for records neither deleted nor busy,
    # and of the others only the archive bit.
    $bits |= defined $r->{category} ? $r->{category} : ($a->{archive} ? 0x08 : 0);
    printf "record attributes=%d id=%d data=%s\n", $bits, $r->{id}, block($r->{data});
  }
  for my $r (@{ $pdb->{resources} || [] }) {
    printf "resource type=%s id=%d data=%s\n", unpack("H8", $r->{type}), $r->{id}, block($r->{data});
  }
}

sub record {
  my ($data, $id, $category, %flags) = @_;
  return { data => $data, id => $id, category => $category, attributes => {%flags} };
}

sub write_files {
  my ($dir) = @_;

  # Info blocks and records of odd and even sizes, written without padding.
  my $pdb = Palm::PDB->new({
    name => "Perl records", version => 7, type => "DATA", creator => "pErl",
    uniqueIDseed => 0x00123000, ctime => 1000000000, mtime => 1100000000,
    baktime => 1200000000, modnum => 5,
  });
  bless $pdb, "Palm::Raw";
  $pdb->{attributes}{Backup} = 1;
  $pdb->{appinfo} = "appinfo";
  $pdb->{sort} = "sort-info";
  $pdb->append_Record(record("odd", 0x000101, 3));
  $pdb->append_Record(record("even", 0x000102, 0, Dirty => 1, Secret => 1));
  $pdb->append_Record(record("", 0x000103, 15));
  $pdb->append_Record(record("\x00\xff\x10", 0xABCDEF, 0, Busy => 1));
  $pdb->Write("$dir/records.pdb");

  # No blocks: the file ends after the list and the two zero bytes.
  my $empty = Palm::PDB->new({ name => "Empty", type => "FUNS", creator => "nbrQ",
                               uniqueIDseed => 0x00400000, ctime => 0, mtime => 1 });
  bless $empty, "Palm::Raw";
  $empty->Write("$dir/empty.pdb");

  # An application-info block that runs to the end of the file.
  my $info = Palm::PDB->new({ name => "InfoOnly", type => "FUNS", creator => "nbrQ",
                              uniqueIDseed => 0x00400000 });
  bless $info, "Palm::Raw";
  $info->{appinfo} = "xyz";
  $info->Write("$dir/info.pdb");

  my $prc = Palm::PDB->new({ name => "Perl resources", type => "appl", creator => "pErl",
                             uniqueIDseed => 0x00400000, version => 2 });
  bless $prc, "Palm::Raw";
  $prc->{attributes}{ResDB} = 1;
  $prc->{attributes}{Hidden} = 1;
  $prc->{appinfo} = "rsrc-info";
  $prc->append_Resource({ type => "tSTR", id => 1000, data => "hello" });
  $prc->append_Resource({ type => "code", id => 1, data => "\x00\x01\x02\x03" });
  $prc->Write("$dir/resources.prc");
}

my ($command, $arg) = @ARGV;
if (defined $command && $command eq "dump" && defined $arg) {
  dump_file($arg);
} elsif (defined $command && $command eq "write" && defined $arg) {
  write_files($arg);
} else {
  die "usage: $0 dump FILE | write DIR\n";
}
