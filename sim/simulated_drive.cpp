// The simulated drive.
