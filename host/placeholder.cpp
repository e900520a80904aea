// POSIX stand-ins follow.
