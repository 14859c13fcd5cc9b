package Foo::Bar;
use strict;
use warnings;

our $VERSION = '1.02';

sub new {
    my ($class, %args) = @_;
    my $self = bless { name => $args{name} || 'none', count => 0 }, $class;
    return $self;
}

sub each_line {
    my $self = shift;
    open(my $fh, '<', $self->{file}) or die "Cannot open $self->{file}: $!";
    while (my $line = <$fh>) {
        chomp $line;
        next unless length $line;
        $self->{count}++ if $line =~ m/^\s*#/;
        printf STDERR "%d: %s\n", $., $line;
    }
    close $fh;
    return wantarray ? @{$self->{lines}} : scalar(@{$self->{lines}});
}

1;
