// The floor of messages between two processes: one write per frame on a Unix stream socket
// and a reader that takes whatever came, nothing else; frames per second until the reader
// has them all.
//     floor-messaging FRAMES FRAME_SIZE
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

int
main(int argc, char** argv)
{
	if (argc != 3) {
		fprintf(stderr, "usage: floor-messaging FRAMES FRAME_SIZE\n");
		return 2;
	}
	long frames = atol(argv[1]);
	std::string frame(atol(argv[2]), 'f');
	long total = frames * (long)frame.size();
	int sockets[2];
	if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
		return 1;

	auto start = std::chrono::steady_clock::now();
	pid_t reader = fork();
	if (reader == 0) {
		close(sockets[0]);
		char buffer[65536];
		for (long got = 0; got < total;) {
			ssize_t count = read(sockets[1], buffer, sizeof(buffer));
			if (count <= 0)
				_exit(1);
			got += count;
		}
		_exit(0);
	}
	close(sockets[1]);
	for (long i = 0; i < frames; i++) {
		if (write(sockets[0], frame.data(), frame.size()) != (ssize_t)frame.size())
			return 1;
	}
	int status;
	if (waitpid(reader, &status, 0) != reader || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
		return 1;
	std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
	printf("%.0f\n", frames / elapsed.count());
	return 0;
}
