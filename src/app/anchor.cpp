namespace kalkan { int appLibraryAnchor = 0; }
