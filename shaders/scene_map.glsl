// The scene distance field map().
