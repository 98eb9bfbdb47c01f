// The program of a layer check: it calls nothing, but the build links one
// stage library whole beside only the libraries before it in the road, so
// any call from that library to a later one is an undefined reference.
int main() { return 0; }
