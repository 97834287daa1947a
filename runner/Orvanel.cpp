// Entry point of Orvanel.
int main() { return 0; }
