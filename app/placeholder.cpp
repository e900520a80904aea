// The converter library; its parts follow.
