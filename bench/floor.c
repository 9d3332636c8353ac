/* The floor of a copy in 128-byte loads: reads FROM and writes TO 128 bytes
 * at a time with nothing else, no line, no name. What varnholm-cli does on
 * top of the reads and writes it must make is its wall time over this one.
 * usage: floor FROM TO */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fputs("usage: floor FROM TO\n", stderr);
        return 2;
    }
    const int in = open(argv[1], O_RDONLY);
    const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) {
        perror("floor");
        return 1;
    }
    char load[128];
    ssize_t got;
    while ((got = read(in, load, sizeof load)) > 0) {
        if (write(out, load, (size_t)got) != got) {
            perror("floor: write");
            return 1;
        }
    }
    return got < 0 || close(out) != 0 ? 1 : 0;
}
