// The target that builds the libraries' precompiled header; it has no code of its own.
