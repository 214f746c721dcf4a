// App's entry; the application shell arrives with the start-up work.
