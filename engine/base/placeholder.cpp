// Takes no arguments, touches no state and returns zero.
int fernEnginePlaceholder() { return 0; }
